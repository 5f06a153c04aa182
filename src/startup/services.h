#pragma once
// The start of the process, written once for the program and its benchmarks.

// Creates the process-wide services in their fixed order, before the Qt
// application object exists: the logger (folders and log), the locale bundles
// (locale files brought up to date, English loaded), the translator, and the
// configuration store (which prints its load lines).
void start_services();

// Removes what writes killed midway left in the working folder (the invoice in
// progress, the price list and clients, saved invoices, their index, printed
// pages and e-invoices) and in the Documents folder (printed pages and
// e-invoices), one walk of each folder, on a thread of its own: called once the
// window shows, so that a folder of many thousand files does not hold it back.
// The application's end stops the walks. Without an application, it runs here.
void tidy_working_folders();

// Name, version and organization of the application, on the Qt application.
void set_application_identity();
