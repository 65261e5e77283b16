#pragma once

#include <QString>

// Random version-4 UUIDs for request and idempotency keys.
class UuidV4
{
public:
    // 36 characters, 8-4-4-4-12 lower-case hex, from the system's secure random source.
    static QString generate();
    // Same layout from 16 given bytes (bytes 6 and 8 get the version and variant bits).
    static QString fromBytes(const unsigned char (&bytes)[16]);
};
