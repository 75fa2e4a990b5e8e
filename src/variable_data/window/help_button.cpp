// The variable-data window's HELP button: it shows the tool's help window,
// which the window closes again when it closes.

#include "variable_data/window/variable_data.h"

#include "help/help_window.h"

void variable_data::build_help_button() {
    help_button_ = new QPushButton(QStringLiteral("HELP"), this);
    help_button_->setObjectName(QStringLiteral("help_button"));
    help_button_->setAutoDefault(false);
    help_button_->setGeometry(785, 20, 50, 19);
    connect(help_button_, &QPushButton::clicked, this, [this] { help_button_Action(); });
}

void variable_data::help_button_Action() { help::show_help(QStringLiteral("variable_data")); }

void variable_data::close_help_window() { help::close_help(QStringLiteral("variable_data")); }
