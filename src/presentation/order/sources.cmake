target_sources(vantro_logic PRIVATE
  presentation/order/menu_cubit.cpp
  presentation/order/menu_cubit_cart.cpp
  presentation/order/menu_cubit_orders.cpp
  presentation/order/menu_state.cpp
  presentation/order/order_layout.cpp
)
