/*
 * Reads the payment methods in the order they arrive; sortOrder is stored but not applied here.
 */
#include "data/core/dto/payment_methods_data.h"

PaymentMethodDto PaymentMethodDto::fromJson(const Json &object)
{
    PaymentMethodDto method;
    method.id = JsonRead::lenientInt(object, "id");
    method.name = JsonRead::string(object, "name").value_or(QString());
    method.sortOrder = JsonRead::lenientInt(object, "sortOrder");
    // An absent or null flag counts as active, while 0 or "false" throws.
    method.isActive = JsonRead::boolean(object, "isActive").value_or(true);
    return method;
}

PaymentMethodsData PaymentMethodsData::fromJson(const Json &object)
{
    PaymentMethodsData data;
    // Absent or null leaves the list empty; another non-list value throws.
    if (const Json *list = JsonRead::array(object, "paymentMethods")) {
        for (const Json &element : *list) {
            if (element.is_object())
                data.paymentMethods.append(PaymentMethodDto::fromJson(element));
        }
    }
    return data;
}
