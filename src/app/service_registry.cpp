/*
 * Stores one factory per type and turns it into a shared instance on the first resolve; later
 * reads return that instance. The creation order recorded on the way drives the teardown.
 */
#include "app/service_registry.h"

#include <string>

namespace {
std::string typeName(std::type_index type)
{
    return type.name();
}
} // namespace

ServiceRegistry::~ServiceRegistry()
{
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        m_entries.at(*it).instance.reset();
}

QStringList ServiceRegistry::registeredTypeNames() const
{
    QStringList names;
    for (const std::type_index &type : m_registrationOrder)
        names.append(QString::fromLatin1(type.name()));
    return names;
}

void ServiceRegistry::insert(std::type_index type, std::function<std::shared_ptr<void>(ServiceRegistry &)> factory)
{
    if (m_entries.count(type) > 0)
        throw Error("ServiceRegistry: registered twice: " + typeName(type));
    m_entries.emplace(type, Entry{std::move(factory), nullptr, false});
    m_registrationOrder.push_back(type);
}

std::shared_ptr<void> ServiceRegistry::resolve(std::type_index type)
{
    const auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw Error("ServiceRegistry: nothing registered for " + typeName(type));
    if (it->second.instance)
        return it->second.instance;
    // The flag is still set if A's factory reads B and B's reads A, so the cycle throws instead of
    // recursing without end.
    if (it->second.creating)
        throw Error("ServiceRegistry: " + typeName(type) + " needs itself while it is built");
    it->second.creating = true;
    std::shared_ptr<void> instance;
    try {
        // The factory may add to the map while it reads other entries: look the entry up again after.
        auto factory = it->second.factory;
        instance = factory(*this);
    } catch (...) {
        // Clearing the flag lets a later read try again after a failed build.
        m_entries.at(type).creating = false;
        throw;
    }
    Entry &entry = m_entries.at(type);
    entry.creating = false;
    entry.instance = instance;
    // Recorded after the factory returns, so dependencies come first: if A reads B, the order is
    // B, A.
    m_creationOrder.push_back(type);
    return instance;
}
