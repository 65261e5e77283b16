#pragma once

#include <QHash>
#include <QString>

#include <any>
#include <functional>

class QWidget;

// What a page is built from: its route name and the arguments it was opened with (empty when none).
struct RouteSettings
{
    QString name;
    std::any arguments;

    // The arguments as a T, or null when they are something else or absent.
    template<typename T>
    const T *argumentsAs() const
    {
        return std::any_cast<T>(&arguments);
    }
};

// Builds the page of a route. The navigator owns the page it returns; a null page shows an empty box.
using PageBuilder = std::function<QWidget *(const RouteSettings &)>;
using RouteTable = QHash<QString, PageBuilder>;
