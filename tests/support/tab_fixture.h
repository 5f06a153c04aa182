#pragma once
// The small price list and client register the Invoice tab's tests work with,
// and the item dialog answered as a user fills it.

#include "test_env.h"

#include <QByteArray>
#include <QString>

// Tea (10.00), Quarter (0.25), a second Tea (99.00) and a product of a long name (1.00).
extern const QByteArray pricelist;
// Ann of Acme (SWIFT ANNSWIFT, PIB 123) and Bob without a company.
extern const QByteArray clients;

// Writes pricelist.json and clients.json into the test's working folder.
void write_sources(const TestEnv& env);

// Queues one Add Item answer: the product at `entry`, then the boxes.
void queue_item(int entry, int quantity, double discount, double tax, QString* shown_total = nullptr);
