#pragma once

#include "core/routing/route_settings.h"

class ServiceRegistry;

// The route table of the application: route name to page builder. Each builder creates the page and
// the controllers it owns from the registry's services; the page goes when its route is removed.
class AppPages
{
public:
    static RouteTable routes(ServiceRegistry &services);
};
