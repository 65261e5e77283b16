#pragma once

#include <QString>

#include <exception>

// The text form of a failure: its own description, as shown when nothing better is known.
QString failureText(const std::exception_ptr &failure);

// Whether a failure means the terminal is offline: NoInternetException or a network failure.
bool isNoInternetFailure(const std::exception_ptr &failure);
