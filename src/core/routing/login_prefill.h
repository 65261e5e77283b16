#pragma once

#include <QString>

// What "/login" may be opened with: the company code and user name of the cashier who is to sign in
// online again (after an offline session). The password is always typed.
struct LoginPrefill
{
    QString companyCode;
    QString username;
};
