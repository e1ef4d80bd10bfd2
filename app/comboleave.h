#pragma once
// WhenComboLeft: runs `left` when the focus leaves a long-list combo box for another control.
// Opening its drop-down list or moving within the box is not leaving it; the check runs once
// the focus has settled.

#include <functional>

class TKXComboBox;

void WhenComboLeft(TKXComboBox& combo, std::function<void()> left);
