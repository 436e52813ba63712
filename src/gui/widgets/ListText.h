#pragma once

class QComboBox;

// An editable combo box replaces its text with its first item's when its list model resets or
// gains its first rows. Where the text is the user's (a filter cell, a name typed), it keeps it:
// the combo box is given its model first, then this, and keeps its text as long as it has that
// model.
void keepTextWhileListChanges(QComboBox &combo);
