#pragma once

// The ten help window classes, one per tool with a HELP button; the
// variable-data window and the PDF viewer share help_variable_data. Each
// class differs from the others only in its title and its text (and
// help_ups in the top of its text area).

#include "help/help_window.h"

#define KELVORY_HELP_CLASS(name)                 \
    class name : public single_help<name> {      \
    public:                                      \
        name();                                  \
        static QString title();                  \
    };

KELVORY_HELP_CLASS(help_ups)
KELVORY_HELP_CLASS(help_single)
KELVORY_HELP_CLASS(help_page)
KELVORY_HELP_CLASS(help_combine)
KELVORY_HELP_CLASS(help_blank)
KELVORY_HELP_CLASS(help_blank_pdf)
KELVORY_HELP_CLASS(help_pdf_info)
KELVORY_HELP_CLASS(help_data_generator)
KELVORY_HELP_CLASS(help_variable_data)
KELVORY_HELP_CLASS(help_defaults)

#undef KELVORY_HELP_CLASS
