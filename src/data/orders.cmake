target_sources(vantro_logic PRIVATE
  data/core/dto/bulk_place_orders_data.cpp
  data/core/dto/e_invoice_dto.cpp
  data/core/dto/place_order_request_json.cpp
  data/core/dto/placed_order_dto.cpp
  data/datasources/api_orders_remote_data_source.cpp
  data/datasources/sqlite_order_invoices_local_data_source.cpp
  data/datasources/sqlite_pending_orders_local_data_source.cpp
  data/models/pending_order_model.cpp
  data/repositories/orders_repository_impl.cpp
)
