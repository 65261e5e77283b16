#pragma once

class HomePanels;
class QWidget;
class ServiceRegistry;

// The home screen and everything it is built with: its order controller, the workspace's services
// with the printing chain over the installed printers, the logout handler and the destination panels.
QWidget *buildHomeScreen(ServiceRegistry &services, const HomePanels &panels);

// Every home destination's panel factory. A new destination is its folder and one line here.
HomePanels homeDestinationPanels(ServiceRegistry &services);
