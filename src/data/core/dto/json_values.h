#pragma once

#include "data/core/dto/json_readers.h"

#include <QList>

// Small readers and writers shared by several codecs.
namespace JsonRead {

// The value's text form; `fallback` when the key is absent or null.
inline QString textOr(const Json &object, const char *key, const QString &fallback = QString())
{
    const Json &value = at(object, key);
    return value.is_null() ? fallback : textForm(value);
}

// The objects of a list, each read with `read`; other elements are skipped, and a value that is no
// list reads as empty.
template<typename T>
QList<T> objectsOf(const Json &value, T (*read)(const Json &))
{
    QList<T> list;
    if (!value.is_array())
        return list;
    for (const Json &element : value) {
        if (element.is_object())
            list.append(read(element));
    }
    return list;
}

// A text as a JSON string, none as null.
inline Json optionalString(const std::optional<QString> &text)
{
    return text ? fromString(*text) : Json(nullptr);
}

} // namespace JsonRead
