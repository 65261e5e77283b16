target_sources(vantro_logic PRIVATE
  domain/orders/daily_order_number.cpp
)
