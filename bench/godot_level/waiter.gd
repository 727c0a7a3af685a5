# A timed sequence: waits 0.35 s of game time, again and again.
extends Node

const WAIT := 0.35  # seconds

var ticks := 0


func _ready() -> void:
	_loop()


func _loop() -> void:
	while true:
		yield(get_tree().create_timer(WAIT), "timeout")
		ticks += 1
