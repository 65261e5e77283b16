target_sources(vantro_ui PRIVATE
  core/app_shell/app_locale_scope.cpp
  core/app_shell/app_shell_overlay.cpp
  core/app_shell/app_update_overlay.cpp
  core/app_shell/my_app.cpp
  core/app_shell/no_internet_banner.cpp
  core/app_shell/no_internet_handler.cpp
  core/app_shell/pending_orders_sync_notification.cpp
  core/desktop/desktop_window_bootstrap.cpp
  core/desktop/ui_probe.cpp
  core/di/app_globals.cpp
  core/di/repository_providers.cpp
  core/di/service_registry.cpp
  core/routing/app_navigator.cpp
  core/routing/app_pages.cpp
  core/theme/app_colors.cpp
  core/theme/app_icons.cpp
  core/theme/app_theme.cpp
  core/widgets/app_alert.cpp
  core/widgets/app_button.cpp
  core/widgets/app_icon.cpp
  core/widgets/app_loading.cpp
  core/widgets/app_logo.cpp
  core/widgets/dialog_result.cpp
  core/widgets/pos_key_scope.cpp
  core/widgets/status_popup.cpp
)

# The Material Icons font (Debian: fonts-material-design-icons-iconfont) is embedded when the build
# finds it, so the icons do not depend on the machine the client runs on.
set(VANTRO_ICON_FONT "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "Material Icons TTF embedded into the client")
if(EXISTS "${VANTRO_ICON_FONT}")
  get_filename_component(_vantro_icon_dir "${VANTRO_ICON_FONT}" DIRECTORY)
  qt_add_resources(vantro_ui "vantro_icons" PREFIX "/icons" BASE "${_vantro_icon_dir}" FILES "${VANTRO_ICON_FONT}")
else()
  message(WARNING "Material Icons font not found at ${VANTRO_ICON_FONT}: icons rely on the system's copy")
endif()
