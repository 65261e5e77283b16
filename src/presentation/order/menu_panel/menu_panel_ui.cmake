target_sources(vantro_ui PRIVATE
  presentation/order/menu_panel/category_breadcrumb_bar.cpp
  presentation/order/menu_panel/category_chip_row.cpp
  presentation/order/menu_panel/menu_chip.cpp
  presentation/order/menu_panel/menu_panel_style.cpp
  presentation/order/menu_panel/menu_product_card.cpp
  presentation/order/menu_panel/menu_product_grid.cpp
  presentation/order/menu_panel/menu_product_grid_delegate.cpp
  presentation/order/menu_panel/menu_product_grid_model.cpp
  presentation/order/menu_panel/order_image_cache.cpp
  presentation/order/menu_panel/order_menu_panel.cpp
  presentation/order/menu_panel/order_network_image.cpp
  presentation/order/menu_panel/payment_dropdown.cpp
)
