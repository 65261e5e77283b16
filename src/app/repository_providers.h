#pragma once

class AppGlobals;
class ServiceRegistry;

// Registers the long-lived services: the local ones over the database first, then those over the
// backend, each built on first use. Also makes the process-wide objects of `globals` reachable.
void buildRepositoryProviders(ServiceRegistry &registry, AppGlobals &globals);
