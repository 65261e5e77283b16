target_sources(vantro_logic PRIVATE
  data/core/database/app_database.cpp
  data/core/database/app_database_schema.cpp
  data/core/database/database_folder_lock.cpp
  data/core/database/owner_only_files.cpp
  data/datasources/sqlite_settings_local_data_source.cpp
  data/repositories/local_settings_repository_impl.cpp
)
