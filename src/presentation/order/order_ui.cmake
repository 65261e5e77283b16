target_sources(vantro_ui PRIVATE
  presentation/order/order_workspace.cpp
  presentation/order/widget_place_order_flow_ui.cpp
)
