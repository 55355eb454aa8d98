/*
 * Copies a collectable's kind and amount from its config and registers both as fields; contact
 * does nothing here.
 */
#include "src/parts/PartGeneralGoods.h"

ENGINE_REGISTER_COMPONENT(PartGeneralGoods, PartBase) {
  fields.Add("GeneralGoods", &PartGeneralGoods::GeneralGoods);
  fields.Add("Value", &PartGeneralGoods::Value);
}

void PartGeneralGoods::SetData(const PartGeneralGoodsConfig& c) {
  GeneralGoods = c.GeneralGoods;
  Value = c.Value;
}

void PartGeneralGoods::TriggerEnter(engine::Collider&) {}
