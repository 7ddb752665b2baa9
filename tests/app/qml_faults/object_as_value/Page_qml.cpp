// The lookup Qt 6.4's compiler made of `holder && holder.activeFocusOnTab`.
while (!aotContext->getValueLookup(316, &r2_2, &r2_3)) {
aotContext->setInstructionPointer(26);
aotContext->initGetValueLookup(316, []() { static const auto t = QMetaType::fromName("QQuickItem*"); return t; }().metaObject(), QMetaType::fromType<bool>());
}
