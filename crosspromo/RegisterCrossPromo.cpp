/*
 * Puts the registration of the cross-promotion enums and components behind one function,
 * RegisterCrossPromoTypes.
 */
#include "crosspromo/CrossPromo.h"
#include "crosspromo/InHouseManager.h"
#include "crosspromo/Views.h"
#include "platform/io/Registry.h"

IO_REGISTER_TYPES(RegisterCrossPromoTypes, InHouse, InHouseImageType, InHouseManager, InHouseAdsController,
                  InhouseAd, InHouseAppOpen, ScrollViewAdsController)
