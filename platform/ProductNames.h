#pragma once
// The names of the program that the platform layer files things under. The layer
// itself knows no product: the program sets these once at start-up.
#include <QString>

struct ProductNames {
    // Folder below the user's configuration folder (the COM port table, registry keys
    // that are named by a file path).
    QString ConfigFolder;
    // Environment variable that names another COM port table; empty: none.
    QString PortTableVariable;
};

void SetProductNames(const ProductNames& names);
const ProductNames& CurrentProductNames();
