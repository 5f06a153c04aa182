#pragma once
// The start of the process, written once for the program and its benchmarks.

// Creates the process-wide services in their fixed order, before the Qt
// application object exists: the logger (folders and log), the locale bundles
// (locale files brought up to date, English loaded), the translator, and the
// configuration store (which prints its load lines); then the temporaries that
// saves of the invoice in progress, killed midway, left in the working folder.
void start_services();

// Name, version and organization of the application, on the Qt application.
void set_application_identity();
