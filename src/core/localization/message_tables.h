#pragma once

#include "core/localization/message_catalog.h"

// The built-in tables, generated from catalog/en.json and catalog/ar.json by
// scripts/gen_messages.py. Each call builds a fresh table.
MessageTable englishMessages();
MessageTable arabicMessages();
