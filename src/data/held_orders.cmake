target_sources(vantro_logic PRIVATE
  data/datasources/sqlite_held_orders_local_data_source.cpp
  data/models/cart_line_model.cpp
  data/models/held_order_model.cpp
  data/repositories/held_orders_repository_impl.cpp
)
