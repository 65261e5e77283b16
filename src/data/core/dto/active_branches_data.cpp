/*
 * Reads the branch list of an answer, passing each element of "branches" to AuthBranchData in the
 * order received.
 */
#include "data/core/dto/active_branches_data.h"

AuthBranchData AuthBranchData::fromJson(const Json &object)
{
    return {JsonRead::integer(object, "id").value_or(0), JsonRead::string(object, "name").value_or(QString())};
}

ActiveBranchesData ActiveBranchesData::fromJson(const Json &object)
{
    ActiveBranchesData data;
    // Without a list the result is simply empty; one bad element, however, fails the whole answer.
    if (const Json *list = JsonRead::array(object, "branches")) {
        for (const Json &element : *list) {
            if (!element.is_object())
                throw DecodingException(QStringLiteral("Expected an object in \"branches\""));
            data.branches.append(AuthBranchData::fromJson(element));
        }
    }
    return data;
}
