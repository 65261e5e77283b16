target_sources(vantro_logic PRIVATE
  core/config/app_configuration.cpp
  core/config/app_settings.cpp
  core/config/app_version.cpp
  core/logging/failure_log.cpp
  core/logging/log_categories.cpp
  core/logging/log_file.cpp
  core/logging/log_handler.cpp
  core/logging/log_level.cpp
  core/logging/log_scrubber.cpp
  core/session/auth_session_holder.cpp
  core/theme/app_fonts.cpp
  core/utils/command_runner.cpp
  core/utils/device_fingerprint_provider.cpp
  core/utils/device_fingerprint_service.cpp
  core/utils/linux_device_fingerprint_service.cpp
  core/utils/uuid_v4.cpp
  core/utils/windows_device_fingerprint_service.cpp
)

# Readex Pro is fetched by the setup script (never committed) and embedded here.
file(GLOB _vantro_fonts "${VANTRO_FONT_DIR}/*.ttf")
if(NOT _vantro_fonts)
  message(FATAL_ERROR "No Readex Pro fonts in ${VANTRO_FONT_DIR}: run scripts/setup.sh first")
endif()
qt_add_resources(vantro_logic "vantro_fonts" PREFIX "/fonts" BASE "${VANTRO_FONT_DIR}" FILES ${_vantro_fonts})
