#pragma once
#include "src/parts/PartBase.h"

// A collectable with a kind and an amount; it reacts to nothing by itself.
class PartGeneralGoods : public PartBase {
  ENGINE_COMPONENT(PartGeneralGoods)
 public:
  GeneralGoodsEnum GeneralGoods = GeneralGoodsEnum::Other;
  int Value = 1;

  void SetData(const PartGeneralGoodsConfig& config);
  void TriggerEnter(engine::Collider& other) override;
};
