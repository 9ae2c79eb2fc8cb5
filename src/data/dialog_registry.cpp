/*
 * Builds the shared dialog registry on the first call.
 */
#include "data/dialog_registry.h"

namespace ledgrix::data {

DialogRegistry& dialogRegistry() {
    static DialogRegistry registry;
    return registry;
}

}  // namespace ledgrix::data
