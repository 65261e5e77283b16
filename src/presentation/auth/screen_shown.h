#pragma once

class AppNavigator;
class QWidget;

// Whether `screen` is still what the cashier sees: alive, visible and, when a navigator is given,
// on its current page.
bool isScreenShown(const QWidget *screen, const AppNavigator *navigator);
