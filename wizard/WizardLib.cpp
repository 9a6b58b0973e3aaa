// The wizard's units are collected into wizard_lib from frame/, search/, registration/ and network/.
