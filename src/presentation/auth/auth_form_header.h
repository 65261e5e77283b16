#pragma once

class QLabel;
class QString;

// The heading and subtitle labels at the top of the sign-in forms.
namespace AuthFormHeader {
QLabel *heading(const QString &objectName);
QLabel *subtitle(const QString &objectName);
} // namespace AuthFormHeader
