/*
 * Touches the shared services once in a fixed order and gives Qt the application's name, version
 * and organisation.
 */
#include "services.h"

#include "config.h"
#include "i18n.h"
#include "logger.h"
#include "simple_translator.h"

#include <QCoreApplication>

void start_services()
{
    app_logger();
    i18n();
    translator();
    config();
}

void set_application_identity()
{
    QCoreApplication::setApplicationName("Tillory");
    QCoreApplication::setApplicationVersion(TILLORY_VERSION);
    QCoreApplication::setOrganizationName("Norvale");
}
