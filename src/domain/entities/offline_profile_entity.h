#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/channel_entity.h"
#include "domain/entities/payment_method_entity.h"
#include "domain/entities/printer_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What a successful online sign-in leaves on this terminal so the same cashier can sign in while the
// backend is out of reach. Never a password or a token: only a memory-hard verifier of the password.
struct OfflineProfileEntity
{
    QString companyCode;
    QString username;
    QString verifier; // encoded Argon2id hash of the password
    QString displayName;
    BranchSelectionEntity branch;
    QStringList permissions;
    QList<ChannelEntity> channels;
    QList<PaymentMethodEntity> paymentMethods;
    QList<PrinterEntity> printers;
    QDateTime signedInAt; // UTC, the online sign-in it was made from

    friend bool operator==(const OfflineProfileEntity &, const OfflineProfileEntity &) = default;
};

// Handed from a successful online login to the step that fills the session: who signed in and the
// verifier of the password they used. The password itself never travels further than the login.
struct OfflineCredential
{
    QString companyCode;
    QString username;
    QString verifier;

    friend bool operator==(const OfflineCredential &, const OfflineCredential &) = default;
};
