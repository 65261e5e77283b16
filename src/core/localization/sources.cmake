target_sources(vantro_logic PRIVATE
  core/localization/app_language.cpp
)
