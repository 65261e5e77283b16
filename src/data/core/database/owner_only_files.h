#pragma once

#include <QString>

// The till's data folder and files, readable by their user only where the system has POSIX modes:
// the database holds every order and e-invoice. Elsewhere these change nothing and succeed.
class OwnerOnlyFiles
{
public:
    // Creates the folder (and any missing parents) when it is missing; the folder itself gets mode
    // 0700. An existing folder keeps its mode: it may be one the user chose and shares. False when
    // the folder cannot be made.
    static bool makeFolder(const QString &path);

    // Gives an existing file mode 0600; true when there is no such file.
    static bool restrictFile(const QString &path);
};
