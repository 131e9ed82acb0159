/* Strings: wsprintf, the lstr functions and the Ansi conversions. */
#pragma once
