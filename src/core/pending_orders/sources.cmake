target_sources(vantro_logic PRIVATE
  core/pending_orders/pending_orders_sync_controller.cpp
)
