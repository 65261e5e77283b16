# Pure rules of the parked-orders panel (no widgets).
target_sources(vantro_logic PRIVATE
  presentation/held_orders/held_order_tab_fit.cpp
  presentation/held_orders/held_order_tab_fit.h
  presentation/held_orders/held_order_view.cpp
  presentation/held_orders/held_order_view.h)

target_sources(vantro_ui PRIVATE
  presentation/held_orders/held_order_items_table.cpp
  presentation/held_orders/held_order_items_table.h
  presentation/held_orders/held_order_tab_bar.cpp
  presentation/held_orders/held_order_tab_bar.h
  presentation/held_orders/held_orders_panel.cpp
  presentation/held_orders/held_orders_panel.h)
