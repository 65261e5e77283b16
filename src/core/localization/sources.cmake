target_sources(vantro_logic PRIVATE
  core/localization/app_language.cpp
  core/localization/app_localization_delegate.cpp
  core/localization/locale_cubit.cpp
  core/localization/message_catalog.cpp
  core/localization/message_tables.cpp
  core/localization/resolve_app_locale.cpp
  core/localization/s.cpp
)
