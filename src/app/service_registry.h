#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// Long-lived services keyed by the type their users ask for. An entry is built by its factory the
// first time it is read (a factory may read other entries) and then lives as long as the registry;
// entries are destroyed in the reverse order of their creation, so nothing outlives what it uses.
class ServiceRegistry
{
public:
    template<typename T>
    using Factory = std::function<std::shared_ptr<T>(ServiceRegistry &)>;

    // Failures of registration and look-up: a type registered twice, read without an entry, or
    // needing itself while it is being built.
    class Error : public std::logic_error
    {
    public:
        using std::logic_error::logic_error;
    };

    ServiceRegistry() = default;
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    template<typename T>
    void add(Factory<T> factory)
    {
        insert(typeid(T), [factory = std::move(factory)](ServiceRegistry &registry) -> std::shared_ptr<void> {
            return std::static_pointer_cast<void>(factory(registry));
        });
    }

    // A process-wide object owned elsewhere (by the composition root), reachable through the registry.
    template<typename T>
    void addInstance(T &instance)
    {
        T *pointer = &instance;
        insert(typeid(T), [pointer](ServiceRegistry &) -> std::shared_ptr<void> {
            return std::shared_ptr<void>(static_cast<void *>(pointer), [](void *) {});
        });
    }

    // The entry for T, built now if it is read for the first time.
    template<typename T>
    std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(resolve(typeid(T)));
    }

    template<typename T>
    T &ref()
    {
        return *get<T>();
    }

    template<typename T>
    bool contains() const
    {
        return m_entries.count(typeid(T)) > 0;
    }

    template<typename T>
    bool isCreated() const
    {
        const auto it = m_entries.find(typeid(T));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    // The registered types, in registration order (compiler-specific type names, for diagnostics).
    QStringList registeredTypeNames() const;

private:
    struct Entry
    {
        std::function<std::shared_ptr<void>(ServiceRegistry &)> factory;
        std::shared_ptr<void> instance;
        bool creating = false;
    };

    void insert(std::type_index type, std::function<std::shared_ptr<void>(ServiceRegistry &)> factory);
    std::shared_ptr<void> resolve(std::type_index type);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_registrationOrder;
    std::vector<std::type_index> m_creationOrder;
};
