#pragma once

#include "core/network/request_status.h"
#include "domain/entities/config_entity.h"

#include <QString>

#include <optional>

// Fields of a ConfigState replacement; an absent field keeps its value.
struct ConfigStatePatch
{
    std::optional<ConfigEntity> config{};
    std::optional<bool> isOfflineMode{};
    std::optional<QString> errorMessage{};
    bool clearErrorMessage = false;
};

// The splash's controller state. The configuration lives only here, for as long as the splash does.
struct ConfigState
{
    RequestStatus status = RequestStatus::init;
    std::optional<ConfigEntity> config{};
    bool isOfflineMode = false;
    std::optional<QString> errorMessage{};

    // The status is always given; clearErrorMessage wins over a given message.
    ConfigState copyWith(RequestStatus newStatus, const ConfigStatePatch &patch = {}) const;
};
