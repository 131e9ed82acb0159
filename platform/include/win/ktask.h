/* Tasks, Yield and WinExec. */
#pragma once
