# Pure rules of the order dialogs, testable without widgets.
target_sources(vantro_logic PRIVATE
  presentation/order/dialogs/discount_selection.cpp
  presentation/order/dialogs/favorites_selection.cpp
  presentation/order/dialogs/price_text.cpp
  presentation/order/dialogs/product_options_selection.cpp
)

target_sources(vantro_ui PRIVATE
  presentation/order/dialogs/apply_discount_dialog.cpp
  presentation/order/dialogs/dialog_text_field.cpp
  presentation/order/dialogs/flow_layout.cpp
  presentation/order/dialogs/hold_order_name_dialog.cpp
  presentation/order/dialogs/misc_item_dialog.cpp
  presentation/order/dialogs/order_dialog.cpp
  presentation/order/dialogs/override_price_dialog.cpp
  presentation/order/dialogs/place_order_result_dialog.cpp
  presentation/order/dialogs/product_options_dialog.cpp
  presentation/order/dialogs/select_favorites_dialog.cpp
  presentation/order/dialogs/select_payment_method_dialog.cpp
)
