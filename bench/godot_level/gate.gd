# A trigger volume that counts the runner's visits, as a gate of the game would. Gates sit on
# layer 2 and look at layer 1 (the runner) only, so no two gates are ever tested as a pair.
extends Area

var entered := 0
var exited := 0


func _ready() -> void:
	connect("body_entered", self, "_on_body_entered")
	connect("body_exited", self, "_on_body_exited")


func _on_body_entered(_body: Node) -> void:
	entered += 1


func _on_body_exited(_body: Node) -> void:
	exited += 1
