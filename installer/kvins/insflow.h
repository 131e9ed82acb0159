/* The flow commands of the line runner (insrun.cpp), for the command
 * table. */
#pragma once

int InsIf(void);
int InsElse(void);
int InsEndif(void);
int InsSwitch(void);
int InsCase(void);
int InsEndcase(void);
int InsDefault(void);
int InsEndswitch(void);
int InsGotoCommand(void);
int InsGosub(void);
int InsReturn(void);
