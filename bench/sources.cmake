# One line per benchmark target: vantro_add_bench(<name> <files...>)
