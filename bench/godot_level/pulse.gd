# Breathes its node's scale 1 -> 1.5 -> 1 forever, in-out sine, `half` seconds each way.
extends Spatial

var half := 0.4  # seconds per half of the loop; set before the node enters the tree


func _ready() -> void:
	var tween := Tween.new()
	add_child(tween)
	tween.interpolate_property(
		self, "scale", Vector3.ONE, Vector3.ONE * 1.5, half, Tween.TRANS_SINE, Tween.EASE_IN_OUT
	)
	tween.interpolate_property(
		self, "scale", Vector3.ONE * 1.5, Vector3.ONE, half, Tween.TRANS_SINE, Tween.EASE_IN_OUT,
		half
	)
	tween.repeat = true
	tween.start()
