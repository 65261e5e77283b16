target_sources(vantro_ui PRIVATE
  presentation/order/order_workspace.cpp
)
