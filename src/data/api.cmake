target_sources(vantro_logic PRIVATE
)
