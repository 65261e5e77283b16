target_sources(vantro_ui PRIVATE
  presentation/order/cart_panel/cart_action_button.cpp
  presentation/order/cart_panel/cart_line_tile.cpp
  presentation/order/cart_panel/cart_product_search_field.cpp
  presentation/order/cart_panel/cart_totals_block.cpp
  presentation/order/cart_panel/order_cart_panel.cpp
)
